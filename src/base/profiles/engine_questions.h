#pragma once

#include <QString>

// A yes/no question the engine puts before it goes on, with the answer that
// holds when nobody is there to give one.
struct TEngineQuestion {
    QString Title;
    QString Text;
    bool UnattendedAnswer = false;
    // The captions of the two answers; empty for Yes and No. No is the
    // default (it has the focus).
    QString YesCaption{};
    QString NoCaption{};
};

// Whoever answers the engine's questions: a window asks the user; main thread only.
class IEngineQuestions {
public:
    virtual ~IEngineQuestions() = default;
    // Whether a person is there to answer now; a question asked when nobody
    // is gets its unattended answer.
    virtual bool SomeoneAnswers() const = 0;
    virtual bool AskYesNo(const TEngineQuestion& question) = 0;
};

// The answers of a run without a window (the command-line tool, the tests):
// every question gets its unattended answer, nothing waits for input.
class TUnattendedAnswers final : public IEngineQuestions {
public:
    bool SomeoneAnswers() const override { return false; }
    bool AskYesNo(const TEngineQuestion& question) override { return question.UnattendedAnswer; }
};
