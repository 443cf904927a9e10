#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane::QAVariables {

// When a variable is read: by the launch hooks once launching has finished, once on first use
// (then kept), on every use, or by the component it concerns.
enum class Group { launchHook, once, eachUse, component };

// How its text is read.
enum class Rule {
    flag,     // exactly "1"
    number,   // the QA number rule
    integer,  // [+-]digits within 64 bits
    text,     // as it stands, set even when empty
    nonEmpty, // as it stands; empty counts as unset
    words,    // exactly one of the words
    url,      // a link with a scheme
    list,     // comma-separated, empty pieces dropped, each trimmed of spaces and tabs
    size,     // width "x" height
};

struct Variable {
    const char* name;
    Group group;
    Rule rule;
    QStringList words; // for Rule::words
};

// Every CORVANE_TEST_* variable the application reads, in the order of the launch hooks, the
// kept values, the getters, then the components' own.
const std::vector<Variable>& all();

QString groupName(Group group);

// How the environment reads the variable now: "unset", or the value as the application takes it
// ("on", "12.5", "[calls, setup]") or why it is ignored ("no number: \" 2\"").
QString reading(const Variable& variable, const QProcessEnvironment& environment);

} // namespace corvane::QAVariables
