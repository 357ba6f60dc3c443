// The two singleton bases every manager derives from.
//
// BaseSingleton<T>: a plain object made by CreateInstance (once; OnCreateInstance
// runs right after) and dropped by DestroyInstance (OnDestroyInstance runs right
// before). BaseComponentSingleton<T>: a scene component that registers itself
// when it is created; a second one destroys its own scene object.
#pragma once
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace quorvane {

class IBaseSingleton {
public:
    virtual ~IBaseSingleton() = default;
    virtual void OnCreateInstance() = 0;
    virtual void OnDestroyInstance() = 0;
};

template <class T>
class BaseSingleton : public IBaseSingleton {
public:
    static T* Instance() { return instance.get(); }

    static T* CreateInstance() {
        if (!instance) {
            instance = std::make_unique<T>();
            instance->OnCreateInstance();
        }
        return instance.get();
    }

    static void DestroyInstance() {
        if (instance) instance->OnDestroyInstance();
        instance.reset();
    }

    void OnCreateInstance() override {}
    void OnDestroyInstance() override {}

protected:
    static inline std::unique_ptr<T> instance;
};

template <class T>
class BaseComponentSingleton : public engine::Component {
public:
    // The registered component, or none. Not cleared when the component is destroyed
    // (the handle then reads as none).
    static T* Instance() { return s_instance.Get(); }
    static void SetInstance(T* value) { s_instance = value; }

    template <class T1>
    static T1* GetInstance() {
        return dynamic_cast<T1*>(Instance());
    }

    bool IsDontDestroyLoadScene() const { return isDontDestroyLoadScene; }

    void VisitFields(engine::Fields& f) override { f("isDontDestroyLoadScene", isDontDestroyLoadScene); }

    bool isDontDestroyLoadScene = true;

protected:
    // The registration step; derived classes run their own steps around it.
    // Answers false when another instance was registered first (this object is then destroyed).
    bool RegisterSingleton() {
        if (Instance()) {
            scene().Destroy(gameObject());
            return false;
        }
        s_instance = static_cast<T*>(this);
        // The game has one scene and never loads another, so surviving a scene
        // load needs no marking here.
        return true;
    }

    void Awake() override { RegisterSingleton(); }

private:
    static inline engine::Ref<T> s_instance;
};

}  // namespace quorvane
