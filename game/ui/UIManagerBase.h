// The base of the UI managers (UIManager_Game, UIManager_Overlay,
// UIManager_Login). Managers register nowhere: other code finds one on demand
// with GetManager<T>(), through a single lookup slot shared by every manager
// type that holds the manager found last.
#pragma once
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIEvent.h"

namespace quorvane {

class UIManagerBase : public engine::Component, public engine::IActionTarget {
public:
    // The manager of type T, or none when the loaded scene has no active one.
    template <class T>
    static T* GetManager() {
        // 1. An empty slot (a destroyed manager counts as none) is filled by a search for T.
        if (!instance) instance = SearchScene<T>();
        // 2. The slot viewed as a T; if it holds another manager type (or none), search for a T again.
        T* manager = dynamic_cast<T*>(instance.Get());
        if (!manager) manager = SearchScene<T>();
        // 3. The slot keeps the result, none included.
        instance = manager;
        return manager;
    }

    virtual void Open();
    virtual void Close();

    // Designer-wired events can call "Open" and "Close".
    bool HasAction(std::string_view action) const override { return action == "Open" || action == "Close"; }
    void InvokeAction(std::string_view action) override;

    // How many scene searches GetManager has made this run (diagnostics).
    static int SceneSearchCount() { return s_sceneSearches; }

private:
    template <class T>
    static T* SearchScene() {
        ++s_sceneSearches;
        engine::Scene* scene = engine::Scene::Current();
        return scene ? scene->FindComponent<T>() : nullptr;
    }

    static inline engine::Ref<UIManagerBase> instance;
    static inline int s_sceneSearches = 0;
};

}  // namespace quorvane
