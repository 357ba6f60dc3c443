// The event of a UI control (a button's onClick, a scroll view's onEndDrag).
// It has two kinds of listener, called in this order:
//   - designer-wired ones, authored in a template as
//       "onClick": [{"target": "Panel", "call": "Close"}]
//     (target: a path inside the template; call: an action the object offers,
//     see IActionTarget, or the built-in "SetActive(true)" / "SetActive(false)");
//   - code-added ones (AddListener). RemoveAllListeners removes only these.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {

class Fields;
class GameObject;

// A component that offers named actions to designer-wired events.
class IActionTarget {
public:
    virtual ~IActionTarget() = default;
    virtual bool HasAction(std::string_view action) const = 0;
    virtual void InvokeAction(std::string_view action) = 0;
};

class UIEvent {
public:
    using Token = uint64_t;

    Token AddListener(std::function<void()> listener);
    void RemoveListener(Token token);
    // Removes every code-added listener; designer-wired ones stay.
    void RemoveAllListeners();
    size_t ListenerCount() const { return m_listeners.size(); }
    size_t WiredCount() const { return m_wired.size(); }

    // Designer-wired ones, then code-added ones, in the order they were added.
    // A listener added or removed during the call takes effect from the next one.
    void Invoke() const;

    // Wires an action of `target` (what a template's listener list does).
    // False when the object offers no such action.
    bool AddWired(GameObject* target, std::string action);
    // Whether an object offers this action (a component's or a built-in one).
    static bool OffersAction(const GameObject* target, std::string_view action);

    // Reads or writes the designer-wired listeners as the field `name`.
    void Visit(Fields& f, const char* name);

private:
    struct Wired {
        ObjectRef target;
        std::string action;
    };
    std::vector<Wired> m_wired;
    std::vector<std::pair<Token, std::function<void()>>> m_listeners;
    Token m_lastToken = 0;
};

}  // namespace engine
