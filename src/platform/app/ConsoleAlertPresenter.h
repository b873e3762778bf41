// A presenter for unattended runs: prints each alert (kind, title, whole text, buttons
// and the answer taken) on a stream, standard error by default, and answers from a rule
// the caller sets (default: button 0). Thread-safe; alerts are printed whole, one at a time.
#pragma once

#include "Alert.h"
#include "AlertPresenter.h"

#include <cstdio>
#include <functional>
#include <mutex>

class ConsoleAlertPresenter : public AlertPresenter
{
public:
    using Rule = std::function<int32(const BAlert&)>;

    explicit ConsoleAlertPresenter(FILE* stream = stderr);

    void SetRule(Rule rule);
    int32 Present(const BAlert& alert, StopContext* stop) override;

private:
    std::mutex fLock;
    FILE* fStream;
    Rule fRule;
};
