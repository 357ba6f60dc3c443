#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

int RunSim(int, char**) {
    std::string line;
    while (std::getline(std::cin, line)) {
        nlohmann::json req = nlohmann::json::parse(line, nullptr, false);
        if (req.is_discarded()) { std::cout << R"({"ok":false,"error":"not JSON"})" << std::endl; continue; }
        std::cout << R"({"ok":true})" << std::endl;
        if (req.value("cmd", "") == "quit") break;
    }
    return 0;
}
