/*
 * Forks a child whose descriptors 1 and 2 point at two scratch files, calls TakeStandardOutput
 * there, and checks that the returned stream writes to the first file while printf and a program
 * started later write to the second. The child reports a failed setup step through its own exit
 * code (2, 3 or 4).
 */
#include "ProcessFacts.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(ProcessFacts, TakenStandardOutputCarriesOnlyWhatIsWrittenToTheStream)
{
    scratch::Dir dir("facts");
    std::string out = dir / "out";
    std::string err = dir / "err";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (outFile < 0 || errFile < 0 || dup2(outFile, 1) < 0 || dup2(errFile, 2) < 0)
            _exit(2);
        printf("before\n");
        FILE* taken = TakeStandardOutput();
        if (taken == nullptr)
            _exit(3);
        fprintf(taken, "event\n");
        printf("words\n");
        // Flushed before system() so that "words" reaches the error file ahead of the shell's
        // "child".
        fflush(stdout);
        // A program started now writes to standard error too.
        if (system("echo child") != 0)
            _exit(4);
        // _exit skips stdio flushing, so closing the stream here is what writes "event" to the
        // file.
        fclose(taken);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(scratch::ReadFile(out), "before\nevent\n");
    EXPECT_EQ(scratch::ReadFile(err), "words\nchild\n");
}
