#pragma once

// A provider destroyed by one of its own listeners, for each provider type with command
// listeners: the provider lives on the heap, three listeners A, B and C are registered, and the
// run of one of them deletes the provider, possibly inside notifications nested by the others.
// Run under AddressSanitizer, any touch of the provider after its deletion fails the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarn/Core/Command.h"

namespace QuarnTest {

struct CProviderDestructionCase
{
    const char* title;
    int doomed;                 // index of the listener that deletes the provider
    int onRun;                  // ... on its run of this number (1 = its first run)
    std::vector<int> nesting;   // listeners that notify the provider again on their first run
    std::vector<std::string> expected;
};

inline std::vector<CProviderDestructionCase> ProviderDestructionCases()
{
    return {
        {"first listener", 0, 1, {}, {"A"}},
        {"middle listener", 1, 1, {}, {"A", "B"}},
        {"last listener", 2, 1, {}, {"A", "B", "C"}},
        // B notifies again: the nested walk skips B; the outer walk must not go on to C.
        {"first listener of a nested walk", 0, 2, {1}, {"A", "B", "A"}},
        {"last listener of a nested walk", 2, 1, {1}, {"A", "B", "A", "C"}},
        // Three walks deep: B nests, then C inside B's walk; A deletes in the innermost one.
        {"innermost of three walks", 0, 3, {1, 2}, {"A", "B", "A", "C", "A"}},
    };
}

template <class Provider>
void ExpectNotificationStopsWhenAListenerDestroysItsProvider()
{
    for (const CProviderDestructionCase& c : ProviderDestructionCases())
    {
        SCOPED_TRACE(c.title);
        std::vector<std::string> log;
        Provider* provider = new Provider;

        class CListener : public virtual Quarn::Core::ICommand
        {
        public:
            void Execute() override
            {
                log->push_back(name);
                ++runs;
                if (deletes && runs == onRun)
                {
                    Provider* doomed = *provider;
                    *provider = nullptr;
                    delete doomed;
                }
                else if (nests && runs == 1)
                {
                    (*provider)->Notify();
                }
            }
            std::vector<std::string>* log = nullptr;
            Provider** provider = nullptr;
            std::string name;
            int runs = 0;
            bool deletes = false;
            int onRun = 0;
            bool nests = false;
        } listeners[3];

        for (int i = 0; i < 3; ++i)
        {
            CListener& l = listeners[i];
            l.log = &log;
            l.provider = &provider;
            l.name = std::string(1, char('A' + i));
            l.deletes = i == c.doomed;
            l.onRun = c.onRun;
            for (int n : c.nesting)
                l.nests = l.nests || n == i;
            provider->AddListener(&l);
        }
        provider->Notify();
        EXPECT_EQ(nullptr, provider);
        EXPECT_EQ(c.expected, log);
        delete provider;  // the case did not reach its deletion
    }
}

}  // namespace QuarnTest
