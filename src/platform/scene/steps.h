#pragma once
// Steps called by name. A class lists its steps once:
//
//   const plat::StepTableBase* steps() const override {
//       static const plat::StepTable<Packing> t{{"clickBag", &Packing::clickBag}, ...};
//       return &t;
//   }
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/component.h"

namespace plat {

class StepTableBase {
public:
    virtual ~StepTableBase() = default;
    virtual bool has(std::string_view name) const = 0;
    virtual bool hasWithInt(std::string_view name) const = 0;
    // Calls the step if the component's class has it; false otherwise.
    virtual bool call(Component& c, std::string_view name) const = 0;
    virtual bool callInt(Component& c, std::string_view name, int arg) const = 0;
};

template <class T>
class StepTable final : public StepTableBase {
public:
    using Plain = void (T::*)();
    using WithInt = void (T::*)(int);

    StepTable(std::initializer_list<std::pair<std::string_view, Plain>> plain,
              std::initializer_list<std::pair<std::string_view, WithInt>> withInt = {})
        : plain_(plain), withInt_(withInt) {}

    bool has(std::string_view name) const override {
        for (auto& [n, f] : plain_)
            if (n == name) return true;
        return false;
    }
    bool hasWithInt(std::string_view name) const override {
        for (auto& [n, f] : withInt_)
            if (n == name) return true;
        return false;
    }
    bool call(Component& c, std::string_view name) const override {
        for (auto& [n, f] : plain_)
            if (n == name) {
                (static_cast<T&>(c).*f)();
                return true;
            }
        return false;
    }
    bool callInt(Component& c, std::string_view name, int arg) const override {
        for (auto& [n, f] : withInt_)
            if (n == name) {
                (static_cast<T&>(c).*f)(arg);
                return true;
            }
        return false;
    }

private:
    std::vector<std::pair<std::string_view, Plain>> plain_;
    std::vector<std::pair<std::string_view, WithInt>> withInt_;
};

}  // namespace plat
