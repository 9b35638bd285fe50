/*
 * Checks the order, identity and lifetime of event handlers. Handlers append to one shared list of
 * strings, so a test reads off who ran, in what order and with which value. The listener component
 * can add or remove handlers while it is being called, which is how changes during an invocation
 * are tested. Objects come from the harness, as handlers tied to an owner go away with it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Event.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

// Global so that the free function and lambdas without captures can write to it. The fixture
// empties it before each test.
std::vector<std::string> heard;

class Listener : public Component {
public:
    std::string tag = "L";
    Event<int>* source = nullptr;
    bool removeSelf = false;
    Listener* removeOther = nullptr;
    bool addLate = false;

    // Records first and then changes the event, so the entry shows that the handler ran even if it
    // removes itself.
    void OnScore(int v) {
        heard.push_back(tag + ":" + std::to_string(v));
        if (removeSelf) source->Remove(this, &Listener::OnScore);
        if (removeOther) source->Remove(removeOther, &Listener::OnScore);
        if (addLate) {
            // Reset before adding, so later calls don't add OnLate again.
            addLate = false;
            source->Add(this, &Listener::OnLate);
        }
    }
    void OnLate(int v) { heard.push_back(tag + ".late:" + std::to_string(v)); }
    void OnConst(int v) const { heard.push_back(tag + ".const:" + std::to_string(v)); }
};

// Adds nothing. It lets a test pass a derived owner together with a method pointer of its base.
class LoudListener : public Listener {};

void FreeHandler(int v) { heard.push_back("free:" + std::to_string(v)); }

class EventTest : public ::testing::Test {
protected:
    void SetUp() override { heard.clear(); }

    Listener* Make(const std::string& tag) {
        auto* l = GameObject::Create(tag)->AddComponent<Listener>();
        l->tag = tag;
        l->source = &ev;
        return l;
    }

    EngineHarness h;
    Event<int> ev;
};

TEST_F(EventTest, DoubleAddRunsTwiceAndRemoveTakesOutTheLastMatch) {
    Listener* a = Make("A");
    Listener* b = Make("B");
    ev.Add(a, &Listener::OnScore);
    ev.Add(b, &Listener::OnScore);
    ev.Add(a, &Listener::OnScore);
    ev.Invoke(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"A:1", "B:1", "A:1"}));
    EXPECT_EQ(ev.Count(), 3u);

    heard.clear();
    // The list is A, B, A. Taking the last match leaves A, B; taking the first would leave B, A
    // and change the order below.
    EXPECT_TRUE(ev.Remove(a, &Listener::OnScore));
    ev.Invoke(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"A:2", "B:2"})) << "the later A entry went, the earlier stays";

    // Identity is owner and method: another method or another owner does not match.
    EXPECT_FALSE(ev.Remove(a, &Listener::OnLate));
    EXPECT_FALSE(ev.Remove(Make("C"), &Listener::OnScore));
    EXPECT_TRUE(ev.Remove(a, &Listener::OnScore));
    EXPECT_TRUE(ev.Remove(b, &Listener::OnScore));
    EXPECT_FALSE(ev.Remove(b, &Listener::OnScore));
    EXPECT_TRUE(ev.IsEmpty());
    ev.Invoke(3); // empty: nothing, no crash
}

TEST_F(EventTest, MemberOfBaseClassConstMethodsAndFreeFunctions) {
    auto* loud = GameObject::Create("Loud")->AddComponent<LoudListener>();
    loud->tag = "D";
    ev.Add(loud, &Listener::OnLate);
    ev.Add(loud, &Listener::OnConst);
    ev.Add(&FreeHandler);
    // With or without the ampersand it is the same function, so there are two equal entries. One
    // Remove later takes out one of them.
    ev.Add(FreeHandler);
    ev.Invoke(4);
    EXPECT_EQ(heard, (std::vector<std::string>{"D.late:4", "D.const:4", "free:4", "free:4"}));

    heard.clear();
    EXPECT_TRUE(ev.Remove(loud, &Listener::OnLate));
    EXPECT_TRUE(ev.Remove(loud, &Listener::OnConst));
    EXPECT_TRUE(ev.Remove(&FreeHandler));
    ev.Invoke(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"free:5"}));
}

TEST_F(EventTest, InvokeRunsTheListAsItWasWhenItBegan) {
    Listener* a = Make("A");
    Listener* b = Make("B");
    Listener* c = Make("C");
    a->removeSelf = true;  // removes itself while running
    b->removeOther = c;    // removes a handler still to come in this invocation
    c->addLate = true;     // adds a handler during the invocation
    ev.Add(a, &Listener::OnScore);
    ev.Add(b, &Listener::OnScore);
    ev.Add(c, &Listener::OnScore);

    ev.Invoke(1);
    // C still runs although B has removed it, and the OnLate it adds is not called yet, because
    // the running invocation keeps its original list.
    EXPECT_EQ(heard, (std::vector<std::string>{"A:1", "B:1", "C:1"}));

    heard.clear();
    b->removeOther = nullptr;
    ev.Invoke(2);
    // A and C.OnScore are gone for good, leaving B and the late handler of C.
    EXPECT_EQ(heard, (std::vector<std::string>{"B:2", "C.late:2"}));
}

TEST_F(EventTest, NestedInvokeSeesChangesMadeBeforeIt) {
    int depth = 0;
    ev.Add([&](int v) {
        heard.push_back("outer:" + std::to_string(v));
        // Only the first call nests; without the counter the handler would invoke itself
        // endlessly.
        if (depth++ == 0) {
            ev.Add([](int w) { heard.push_back("added:" + std::to_string(w)); });
            ev.Invoke(v + 1);
        }
    });
    ev.Invoke(1);
    // The inner call starts after the addition and so runs "added" with 2. The outer call began
    // before it, hence no "added:1".
    EXPECT_EQ(heard, (std::vector<std::string>{"outer:1", "outer:2", "added:2"}));
}

TEST_F(EventTest, HandlersOfDestroyedOwnersNeverRun) {
    Listener* a = Make("A");
    Listener* b = Make("B");
    ev.Add(a, &Listener::OnScore);
    ev.Add(b, &Listener::OnScore);
    // A lambda given an owner is dropped with that owner, just like a method. So two of the three
    // entries disappear with A.
    ev.Add(a, [](int v) { heard.push_back("lambda:" + std::to_string(v)); });
    EXPECT_EQ(ev.Count(), 3u);

    Destroy(a->gameObject());
    h.StepFrame();
    EXPECT_EQ(ev.Count(), 1u);
    ev.Invoke(7);
    EXPECT_EQ(heard, (std::vector<std::string>{"B:7"}));
}

TEST_F(EventTest, LambdasAreRemovedByIdAndAThrowingHandlerDoesNotStopTheRest) {
    const EventHandlerId first = ev.Add([](int) { heard.push_back("first"); });
    ev.Add([](int) { throw std::runtime_error("boom"); });
    // Added after the throwing handler, so it is the one that would be missing if the exception
    // ended the invocation. The exception's text goes to the log instead.
    ev += [](int) { heard.push_back("third"); };
    ev.Invoke(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
    EXPECT_TRUE(Debug::HasLine("boom"));

    heard.clear();
    EXPECT_TRUE(ev.Remove(first));
    // An id is used up by its removal, so the second attempt finds nothing.
    EXPECT_FALSE(ev.Remove(first));
    EXPECT_FALSE(ev.Remove(EventHandlerId{0}));
    ev.Clear();
    ev.Invoke(0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(EventTest, ZeroArgumentActionAndCopiesGoTheirOwnWay) {
    Action<> done;
    int runs = 0;
    done.Add([&] { ++runs; });
    // The copy takes the handlers present now and is independent afterwards: done adds 1, then
    // copy adds 1 and 10, which gives 12.
    Action<> copy = done;
    copy.Add([&] { runs += 10; });
    done.Invoke();
    EXPECT_EQ(runs, 1);
    copy();
    EXPECT_EQ(runs, 12);
}

} // namespace
