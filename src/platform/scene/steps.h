#pragma once
// Steps called by name. A class lists its steps once, each entry naming its method:
//
//   const plat::StepTableBase* Packing::steps() const {
//       static const plat::StepTable<Packing> table{AT_STEP(clickBag), AT_STEP(DragOn), AT_STEP(BagClose)};
//       return &table;
//   }
//
// A step is a public method without an argument, or with a number (`void digit(int)`), which
// a button's "arg" or a caller's `callInt` gives it. The table tells the two apart by the
// method's type.
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/component.h"

// One entry of a step table, inside the class's own steps(): the name scene files, buttons
// and timers call is the method's own, written once, so the two cannot drift apart.
#define AT_STEP(method) \
    ::plat::Step<std::remove_cvref_t<decltype(*this)>> { #method, &std::remove_cvref_t<decltype(*this)>::method }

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

// A step of class T by its name: a method without an argument or with a number.
template <class T>
struct Step {
    using Plain = void (T::*)();
    using WithInt = void (T::*)(int);
    std::string_view name;
    Plain plain = nullptr;
    WithInt withInt = nullptr;
    Step(std::string_view n, Plain f) : name(n), plain(f) {}
    Step(std::string_view n, WithInt f) : name(n), withInt(f) {}
};

template <class T>
class StepTable final : public StepTableBase {
public:
    using Plain = typename Step<T>::Plain;
    using WithInt = typename Step<T>::WithInt;

    StepTable(std::initializer_list<Step<T>> steps) {
        for (const Step<T>& s : steps) {
            if (s.plain) plain_.emplace_back(s.name, s.plain);
            else withInt_.emplace_back(s.name, s.withInt);
        }
    }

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
