#include "support/grown_up.h"

#include "interaction/grown_up_gate.h"

namespace testing_support {

std::string gateDigits(Session& s) {
    if (s.run("print GateInstruction\n") != 0) return "";
    const nlohmann::json printed = s.lastPrint();
    if (!printed.contains("frame") || !printed["frame"].is_string()) return "";
    // Read in whatever language the game speaks: the one set of three digits it would ask so.
    const std::string words = printed["frame"].get<std::string>();
    for (int a = 1; a <= 9; ++a)
        for (int b = 1; b <= 9; ++b)
            for (int c = 1; c <= 9; ++c)
                if (a != b && b != c && a != c && game::gateInstruction({a, b, c}) == words)
                    return {static_cast<char>('0' + a), static_cast<char>('0' + b), static_cast<char>('0' + c)};
    return "";
}

std::string gateAnswer(Session& s) {
    std::string script;
    for (char d : gateDigits(s)) script += std::string("tap-object GateDigit") + d + "\n";
    return script;
}

}  // namespace testing_support
