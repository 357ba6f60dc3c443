// The player-data routes: the display name, the keys the client writes, the server clock.
#include "server/Service.h"

#include <algorithm>
#include <set>

#include "server/Api.h"
#include "server/Clock.h"
#include "server/Security.h"

namespace qvserver {

Json Service::UpdateUserTitleDisplayName(const std::string& playerId, const Json& body) {
    const std::string name = Text(body, "DisplayName", 3, 25);
    m_db.Transaction([&](DbConn& c) { c.Exec("UPDATE players SET display_name = ? WHERE id = ?", {name, playerId}); });
    return {{"DisplayName", name}};
}

// Works in two passes: the first checks the form of every key and value without touching the
// database, the second writes them all in one transaction. Only the ownership of the equipped item
// needs the database, so that check waits for the second pass.
Json Service::UpdateUserData(const std::string& playerId, const Json& body) {
    const Json* data = Member(body, "Data");
    if (!data || !data->is_object() || data->empty() || data->size() > 10)
        throw BadParams("Data: expected an object of 1 to 10 keys");
    if (Member(body, "KeysToRemove")) throw BadParams("KeysToRemove: these keys cannot be removed");
    std::vector<std::pair<std::string, std::string>> writes;
    for (auto it = data->begin(); it != data->end(); ++it) {
        const std::string& key = it.key();
        if (!it->is_string()) throw BadParams("Data." + key + ": expected a text");
        const std::string v = it->get<std::string>();
        if (key == "tutorial_flag" || key == "user_event_flag") {
            // The tutorial flags go from 0 to 15 (four bits), the event flag is 0 or 1.
            const int64_t top = key == "tutorial_flag" ? 15 : 1;  // the bit sets' whole range
            // At most three digits, and none but digits, keep std::stoll from throwing or
            // overflowing; it is not reached for an empty text. For tutorial_flag "15" passes and
            // "16" is refused; "007" passes too and is stored as sent, since the text itself is
            // kept.
            bool digits = !v.empty() && v.size() <= 3 &&
                          std::all_of(v.begin(), v.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
            if (!digits || std::stoll(v) > top)
                throw BadParams("Data." + key + ": expected a decimal whole number from 0 to " + std::to_string(top));
        } else if (key == "user_cur_equip_proj_id") {
            if (!m_rules.IsItem(v))
                throw BadParams("Data.user_cur_equip_proj_id: " + v.substr(0, 64) + " is not a projectile item");
        } else {
            throw BadParams("Data." + key.substr(0, 64) + ": not a key the client writes");
        }
        writes.emplace_back(key, v);
    }
    int64_t version = 0;
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        c.LockPlayer(playerId);
        for (const auto& [key, v] : writes) {
            // Asked after LockPlayer and in the same transaction as the write, so the answer
            // belongs to the state the write is made on.
            if (key == "user_cur_equip_proj_id" &&
                c.Query("SELECT 1 FROM player_items WHERE player_id = ? AND item_id = ?", {playerId, v}).empty())
                throw BadParams("Data.user_cur_equip_proj_id: the player does not own " + v);
            c.Exec(
                "INSERT INTO user_data (player_id, key, value, updated_at) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
                {playerId, key, v, now});
        }
        // The version rises by one for each call, however many keys it writes, and is read back
        // inside the transaction so that the client gets the number its own call produced. It is 0
        // when the player has no row.
        c.Exec("UPDATE players SET data_version = data_version + 1 WHERE id = ?", {playerId});
        auto rows = c.Query("SELECT data_version FROM players WHERE id = ?", {playerId});
        version = rows.empty() ? 0 : rows[0].Int(0);
    });
    return {{"DataVersion", version}};
}

Json Service::GetTime(const std::string&, const Json&) { return {{"Time", FormatIso(NowMs())}}; }

}  // namespace qvserver
