// A multicast event: subscribers are called in the order they subscribed.
// Subscribing returns a token that unsubscribes exactly that subscriber.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Subscribe(Handler handler) {
        const Token token = ++m_lastToken;
        m_handlers.push_back({token, std::move(handler)});
        return token;
    }
    void Unsubscribe(Token token) {
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it)
            if (it->first == token) {
                m_handlers.erase(it);
                return;
            }
    }
    bool HasSubscribers() const { return !m_handlers.empty(); }
    void Clear() { m_handlers.clear(); }
    // Calls every subscriber; one that unsubscribes during the call is still called this time.
    void Invoke(Args... args) const {
        auto copy = m_handlers;
        for (auto& [token, handler] : copy) handler(args...);
    }

private:
    std::vector<std::pair<Token, Handler>> m_handlers;
    Token m_lastToken = 0;
};

}  // namespace engine
