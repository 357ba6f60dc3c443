// Copies a live object tree, as item lists do with their item template: every
// object with its name, active flag and transform, every component made anew
// by its registered type with the original's designer fields, and references
// into the copied tree wired to the copy's own objects (references to objects
// outside it keep pointing at the same objects). The copy is built switched
// off and then takes the original's active state, so a closed template gives a
// closed copy whose steps run when it is first opened.
#pragma once

namespace engine {

class GameObject;

// A copy of `original` under `parent` (nullptr: a scene root), or none when original is none.
GameObject* CopyObject(GameObject* original, GameObject* parent);

}  // namespace engine
