/*
 * Shows a group of replaceable functions at work: the slot starts with the program's own hooks,
 * setting replaces those that are given, and an empty hook means the program's own. A guard sets
 * hooks for a scope and then restores the previous ones.
 */
#include <gtest/gtest.h>

#include <QString>

#include "platform/hooks.h"

namespace snv {

namespace {

struct GreetHooks {
    std::function<QString()> name;
    std::function<QString(const QString&)> greet;

    // Gives the members as a tuple of references, so generic code can go through them without
    // knowing their names; a new hook has to be added here too.
    auto tie() { return std::tie(name, greet); }
};

GreetHooks programGreet() {
    return {[] { return QStringLiteral("station"); }, [](const QString& n) { return QStringLiteral("hello ") + n; }};
}

HookSlot<GreetHooks>& greetSlot() {
    static HookSlot<GreetHooks> slot(programGreet);
    return slot;
}

GreetHooks greetHooks() { return greetSlot().get(); }
void setGreetHooks(GreetHooks hooks) { greetSlot().set(std::move(hooks)); }
using GreetHooksGuard = ScopedHooks<GreetHooks, greetHooks, setGreetHooks>;

QString greeting() { return greetHooks().greet(greetHooks().name()); }

}  // namespace

TEST(HooksTest, EmptyHooksAreTheProgramsOwnAndTheGuardPutsBackWhatItFound) {
    EXPECT_EQ(greeting(), "hello station");

    // One hook replaced: the other stays the program's own.
    setGreetHooks({[] { return QStringLiteral("test"); }, {}});
    EXPECT_EQ(greeting(), "hello test");
    {
        GreetHooksGuard guard({{}, [](const QString& n) { return QStringLiteral("bye ") + n; }});
        // The guard's empty name means the program's own, not the one set before it: station, not
        // test.
        EXPECT_EQ(greeting(), "bye station");
    }
    // The guard put back the hooks set before it, not the program's own.
    EXPECT_EQ(greeting(), "hello test");

    setGreetHooks({});
    EXPECT_EQ(greeting(), "hello station");
}

}  // namespace snv
