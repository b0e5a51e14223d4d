#include "register/register.h"

#include "shell/machine.h"

namespace kobr {

struct Register::State {};

Register::Register() : st_(std::make_unique<State>()) {}
Register::~Register() = default;

void Register::runRegister(Machine&, int& keyCode, int&, int&, double&, Transactions&, DataFile&,
                           std::string&, std::string&, std::string&, ScreenImage&) {
  keyCode = 27;  // not built yet: straight back to the main menu
}

}  // namespace kobr
