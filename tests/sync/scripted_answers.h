#pragma once

// Answers the engine's questions like a person at the window would, and
// keeps what was asked.

#include "profiles/engine_questions.h"

#include <vector>

class ScriptedAnswers : public IEngineQuestions {
public:
    bool SomeoneAnswers() const override { return present; }
    bool AskYesNo(const TEngineQuestion& question) override {
        asked.push_back(question);
        return answer;
    }
    bool present = true;
    bool answer = false;
    std::vector<TEngineQuestion> asked;
};
