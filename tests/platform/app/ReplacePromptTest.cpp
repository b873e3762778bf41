/*
 * Checks how AskReplace hands an overwrite question to the ReplacePrompt installed with
 * SetReplacePrompt. The paths and the offer flag pass through, applyToAll survives only when it
 * was offered, and with no prompt nothing is replaced. Two tests run AskReplace on a worker thread
 * with its own StopContext: a stop requested before or during the question ends in WorkerStopped
 * rather than an answer. The last test checks the wording built by ReplaceQuestion and
 * ReplaceKindWord.
 */
#include "ReplacePrompt.h"
#include "Path.h"
#include "Scratch.h"
#include "StopContext.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace
{

class RecordingPrompt : public ReplacePrompt
{
public:
    ReplaceAnswer answer;
    std::string incoming, existing;
    bool offered = false;
    int calls = 0;

    // Stores every argument and counts calls, so a test can tell whether the prompt was reached at
    // all, then returns whatever answer the test preset.
    ReplaceAnswer Ask(const char* incomingPath, const char* existingPath, bool offerApplyToAll,
                      StopContext*) override
    {
        incoming = incomingPath;
        existing = existingPath;
        offered = offerApplyToAll;
        calls++;
        return answer;
    }
};

// Waits until stopped, as a dialog that nobody answers.
class WaitingPrompt : public ReplacePrompt
{
public:
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;

    ReplaceAnswer Ask(const char*, const char*, bool, StopContext* stop) override
    {
        // The waker takes the same lock before notifying, so a stop requested between the
        // predicate check and the wait cannot be missed.
        stop->SetWaker([this] {
            std::lock_guard<std::mutex> guard(lock);
            changed.notify_all();
        });
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return stop->IsStopRequested(); });
        guard.unlock();
        // Cleared before returning, so the context keeps no callback into this object after Ask
        // ends; the {true, true} answer below is the one AskReplace is expected to discard.
        stop->ClearWaker();
        return ReplaceAnswer{true, true};
    }
};

// Puts the empty prompt back on scope exit, so later tests start with no prompt installed.
struct ScopedPrompt {
    explicit ScopedPrompt(ReplacePrompt* prompt) { SetReplacePrompt(prompt); }
    ~ScopedPrompt() { SetReplacePrompt(nullptr); }
};

} // namespace

TEST(ReplacePrompt, PassesPathsAndReturnsTheAnswer)
{
    RecordingPrompt prompt;
    ScopedPrompt scope(&prompt);
    prompt.answer = {true, true};
    ReplaceAnswer answer = AskReplace("/tmp/in/a", "/dest/a", true);
    EXPECT_TRUE(answer.replace);
    EXPECT_TRUE(answer.applyToAll);
    EXPECT_EQ(prompt.incoming, "/tmp/in/a");
    EXPECT_EQ(prompt.existing, "/dest/a");
    EXPECT_TRUE(prompt.offered);
}

TEST(ReplacePrompt, ApplyToAllNeedsTheOffer)
{
    RecordingPrompt prompt;
    ScopedPrompt scope(&prompt);
    prompt.answer = {true, true};
    // The prompt answers applyToAll, but AskReplace clears it because the offer flag is false.
    ReplaceAnswer answer = AskReplace("a", "b", false);
    EXPECT_TRUE(answer.replace);
    EXPECT_FALSE(answer.applyToAll);
}

TEST(ReplacePrompt, WithoutAPromptNothingIsReplaced)
{
    SetReplacePrompt(nullptr);
    ReplaceAnswer answer = AskReplace("a", "b", true);
    EXPECT_FALSE(answer.replace);
    EXPECT_FALSE(answer.applyToAll);
}

TEST(ReplacePrompt, StoppedWorkerIsNotAsked)
{
    RecordingPrompt prompt;
    ScopedPrompt scope(&prompt);
    StopContext context;
    context.RequestStop();
    bool threw = false;
    std::thread worker([&] {
        // The context is installed from inside the worker, since that is the thread whose
        // AskReplace call must see the stop.
        StopContext::SetCurrent(&context);
        try {
            AskReplace("a", "b", true);
        } catch (const WorkerStopped&) {
            threw = true;
        }
    });
    worker.join();
    EXPECT_TRUE(threw);
    EXPECT_EQ(prompt.calls, 0);
}

TEST(ReplacePrompt, StopWhileAskingDiscardsTheAnswerAndThrows)
{
    WaitingPrompt prompt;
    ScopedPrompt scope(&prompt);
    StopContext context;
    bool threw = false, answered = false;
    std::thread worker([&] {
        StopContext::SetCurrent(&context);
        try {
            AskReplace("a", "b", true);
            answered = true;
        } catch (const WorkerStopped&) {
            threw = true;
        }
    });
    {
        std::unique_lock<std::mutex> guard(prompt.lock);
        // Waiting for entered makes the stop land while Ask is blocked; requesting it earlier
        // would take the not-asked path of the previous test.
        prompt.changed.wait(guard, [&] { return prompt.entered; });
    }
    context.RequestStop();
    // join also makes the worker's writes to threw and answered visible here.
    worker.join();
    EXPECT_TRUE(threw);
    EXPECT_FALSE(answered);
}

TEST(ReplacePrompt, TheQuestionNamesTheExistingEntryByKind)
{
    scratch::Dir old{"old"};
    ASSERT_TRUE(scratch::WriteFile(old / "Tool", "old tool\n"));
    ASSERT_TRUE(scratch::WriteFile(old / "Folder/a.txt", "a\n"));
    std::filesystem::create_symlink(old / "Tool", old / "Link");
    EXPECT_EQ(ReplaceQuestion(BPath((old / "Tool").c_str())),
              "The file 'Tool' already exists. Do you wish to replace existing");
    EXPECT_EQ(ReplaceQuestion(BPath((old / "Folder").c_str())),
              "The folder 'Folder' already exists. Do you wish to replace existing");
    EXPECT_STREQ(ReplaceKindWord((old / "Link").c_str()), "symbolic link");
    // A path that does not exist falls back to the word "file".
    EXPECT_STREQ(ReplaceKindWord((old / "missing").c_str()), "file");
}
