// The tests' and benchmarks' back end: linked in, there from the start.
#include "app/back_end.h"

namespace app {

const plat::sdl::BackEnd* sdlBackEnd(std::string&) { return &plat::sdl::linkedBackEnd(); }

}  // namespace app
