// Random tokens and hashes for the backend's secrets. Session tickets, device
// ids, authorisation codes and account secrets are never stored as given:
// only their salted hashes reach the database, and nothing here is logged.
#pragma once
#include <string>

namespace qvserver {

// `bytes` random bytes from the system's generator, as lower-case hex.
std::string RandomHex(size_t bytes);
// Hex SHA-256 of salt + ":" + text: the stored form of tickets, codes and
// login identifiers (the salt is the server's own, kept in the database).
std::string SaltedHash(const std::string& salt, const std::string& text);
// Hex PBKDF2-HMAC-SHA256 of a secret with its own salt: the stored form of an
// account secret.
std::string SecretHash(const std::string& salt, const std::string& secret, int iterations);
// Compares two texts in time that does not depend on where they differ.
bool SameText(const std::string& a, const std::string& b);

}  // namespace qvserver
