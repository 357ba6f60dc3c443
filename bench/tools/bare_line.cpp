// The floor of the start-up and memory figures: a bare process that reads one
// request line and answers one line, then reads to the end of its input.
#include <cstdio>
#include <iostream>
#include <string>

int main() {
    std::string line;
    if (std::getline(std::cin, line)) std::cout << "{\"ok\":true}\n" << std::flush;
    while (std::getline(std::cin, line)) {}
    return 0;
}
