#include "support/grown_up.h"

#include <sstream>

namespace testing_support {

std::string gateDigits(Session& s) {
    if (s.run("print GateInstruction\n") != 0) return "";
    const nlohmann::json printed = s.lastPrint();
    if (!printed.contains("frame") || !printed["frame"].is_string()) return "";
    static const char* names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    std::istringstream in(printed["frame"].get<std::string>());
    std::string word, digits;
    in >> word;
    if (word != "Tap") return "";
    while (in >> word) {
        if (!word.empty() && word.back() == ',') word.pop_back();
        bool known = false;
        for (int d = 0; d < 9; ++d)
            if (word == names[d]) {
                digits += static_cast<char>('1' + d);
                known = true;
            }
        if (!known) return "";
    }
    return digits;
}

std::string gateAnswer(Session& s) {
    std::string script;
    for (char d : gateDigits(s)) script += std::string("tap-object GateDigit") + d + "\n";
    return script;
}

}  // namespace testing_support
