/*
 * Keeps two lists of callbacks and runs them on demand: actions named by string on a scene object,
 * then plain functions identified by token. Wired entries come from AddWired or from Visit, which
 * reads them as data and leaves each target empty until a queued link fills it in. OffersAction is
 * the shared gate for both routes, and Invoke looks the action up again on the live object.
 */
#include "engine/ui/UIEvent.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
constexpr std::string_view kActivate = "SetActive(true)";
constexpr std::string_view kDeactivate = "SetActive(false)";
}  // namespace

UIEvent::Token UIEvent::AddListener(std::function<void()> listener) {
    // Pre-increment makes the first token 1, so 0 matches no listener, and a removed token is not
    // handed out again.
    const Token token = ++m_lastToken;
    m_listeners.emplace_back(token, std::move(listener));
    return token;
}

void UIEvent::RemoveListener(Token token) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (it->first == token) {
            m_listeners.erase(it);
            // Tokens are unique, so one match is enough; the erase has also invalidated the
            // iterator.
            return;
        }
}

void UIEvent::RemoveAllListeners() { m_listeners.clear(); }

bool UIEvent::OffersAction(const GameObject* target, std::string_view action) {
    if (!target) return false;
    if (action == kActivate || action == kDeactivate) return true;
    for (const auto& c : target->Components())
        if (const auto* t = dynamic_cast<const IActionTarget*>(c.get()); t && t->HasAction(action)) return true;
    return false;
}

bool UIEvent::AddWired(GameObject* target, std::string action) {
    if (!OffersAction(target, action)) return false;
    m_wired.push_back({ObjectRef(target), std::move(action)});
    return true;
}

void UIEvent::Invoke() const {
    // Both loops run on copies, so a callback may add or remove listeners without disturbing the
    // iteration.
    const auto wired = m_wired;
    const auto listeners = m_listeners;
    for (const auto& w : wired) {
        GameObject* target = w.target.Get();
        if (!target) continue;  // a destroyed target counts as none
        if (w.action == kActivate) {
            target->SetActive(true);
            continue;
        }
        if (w.action == kDeactivate) {
            target->SetActive(false);
            continue;
        }
        // Only the first component offering the action runs it. Leaving at once also matters
        // because the action may have changed the component list.
        for (size_t i = 0; i < target->Components().size(); ++i)
            if (auto* t = dynamic_cast<IActionTarget*>(target->Components()[i].get()); t && t->HasAction(w.action)) {
                t->InvokeAction(w.action);
                break;
            }
    }
    // Calling an empty std::function would throw, so such entries are skipped.
    for (const auto& [token, listener] : listeners)
        if (listener) listener();
}

void UIEvent::Visit(Fields& f, const char* name) {
    if (f.mode() == Fields::Mode::Write) {
        // Written as {"0": {"target": path, "call": action}, ...}, which reads back in.
        f.Struct(name, [this](Fields& list) {
            for (size_t i = 0; i < m_wired.size(); ++i)
                list.Struct(std::to_string(i).c_str(), [&](Fields& entry) {
                    entry("target", m_wired[i].target);
                    entry("call", m_wired[i].action);
                });
        });
        return;
    }
    const nlohmann::json* src = f.Take(name);
    // An absent or null field leaves the existing wiring as it was.
    if (!src || src->is_null()) return;
    std::vector<const nlohmann::json*> entries;
    if (src->is_array()) {
        for (const auto& e : *src) entries.push_back(&e);
    } else if (src->is_object()) {
        std::vector<std::pair<long, const nlohmann::json*>> numbered;
        for (auto& [key, value] : src->items()) {
            char* end = nullptr;
            const long n = std::strtol(key.c_str(), &end, 10);
            // An empty key needs its own test, as strtol stops at its terminator; "3x" stops at
            // the x.
            if (key.empty() || *end != '\0') {
                f.Fail(std::string(name) + "." + key, "expected a listener number");
                return;
            }
            numbered.emplace_back(n, &value);
        }
        // Ordered by number because text order would put "10" before "2".
        std::sort(numbered.begin(), numbered.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [n, e] : numbered) entries.push_back(e);
    } else {
        f.Fail(name, "expected a list of {\"target\": path, \"call\": action}");
        return;
    }
    m_wired.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const nlohmann::json& entry = *entries[i];
        // The index is the position after sorting: keys "3" and "7" are reported as [0] and [1].
        const std::string field = std::string(name) + "[" + std::to_string(i) + "]";
        if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string() ||
            !entry.contains("call") || !entry["call"].is_string() || entry.size() != 2) {
            f.Fail(field, "expected {\"target\": path, \"call\": action}");
            continue;
        }
        const std::string action = entry["call"].get<std::string>();
        // Wired in list order once the copy is built; an object without the action is reported.
        const size_t slot = m_wired.size();
        // The entry holds its place with an empty target, which Invoke skips.
        m_wired.push_back({ObjectRef(), action});
        // The link captures an index because later push_backs can move the elements. It also
        // captures this, so the event must stay at its address until the link runs.
        f.Links().push_back({field, entry["target"].get<std::string>(), [this, slot, action](GameObject* o) {
                                 if (!OffersAction(o, action)) return false;
                                 m_wired[slot].target = ObjectRef(o);
                                 return true;
                             }});
    }
}

}  // namespace engine
