#pragma once
// The grown-up gate as a grown-up passes it in the headless player: the instruction is read
// with `print GateInstruction` and its digits are tapped by name.
#include <string>

#include "support/player.h"

namespace testing_support {

// The digits the open card asks for ("Tap seven, two, five" gives "725"); empty when no card
// is open or its words are not understood.
std::string gateDigits(Session& s);
// The script lines that tap those digits ("tap-object GateDigit7\n..."); empty as above.
std::string gateAnswer(Session& s);

}  // namespace testing_support
