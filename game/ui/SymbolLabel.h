// Marks the Label of the same object as holding no words of a language: its
// designer text is a symbol or a number that reads the same in every language
// ("+40", "?"), or a stand-in that the code replaces before it is seen
// ("Challenge 1"). A fixed label with words names its text with a
// LocalizedLabel instead; the texts check holds every scene label to one of the two.
#pragma once
#include "engine/scene/Component.h"

namespace quorvane {

class SymbolLabel : public engine::Component {};

}  // namespace quorvane
