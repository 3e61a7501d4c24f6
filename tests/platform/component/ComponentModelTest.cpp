// The component base on its own: events that outlive their own
// replacement, freeing that survives a raising hook, and published
// properties described through the Publisher.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/component/Component.h"

namespace corvane {

using component::Component;
using component::ComponentRef;
using component::Event;
using component::makeComponent;
using component::MethodRef;

namespace {

// A small component with one property of each kind the publisher knows.
class Gauge : public Component {
    CORVANE_COMPONENT()
public:
    using Notify = Event<void(Gauge& sender)>;

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    const std::string& serial() const { return serial_; }
    Gauge* peer() const { return peer_; }
    void setPeer(Gauge* peer) { peer_ = peer; }

    Notify OnChange;
    // Called from beforeDestruction, which the Freeing test makes throw while free() runs.
    std::function<void()> onBeforeDestruction;

protected:
    void beforeDestruction() override {
        if (onBeforeDestruction) onBeforeDestruction();
    }

private:
    std::string caption_;
    int level_ = 0;
    std::string serial_ = "G-1";
    Gauge* peer_ = nullptr;
};

// Registers Gauge under the class name TGauge with one property of each kind; Serial gets a null
// setter, which is what makes it read-only in the Properties test.
CORVANE_DEFINE_CLASS(Gauge, "TGauge", Component,
                     p.str("Caption", &Gauge::caption, &Gauge::setCaption)
                         .integer("Level", &Gauge::level, &Gauge::setLevel)
                         .str("Serial", &Gauge::serial, nullptr)
                         .object("Peer", &Gauge::peer, &Gauge::setPeer)
                         .event("OnChange", &Gauge::OnChange))

TEST(Events, AHandlerThatReplacesItsOwnEventFinishesItsRun) {
    Gauge gauge;
    std::vector<std::string> seen;
    // The handler replaces OnChange while it runs and goes on to use kept and seen after that
    // assignment, so the Event has to keep the running lambda alive until it returns; the next
    // call reaches only the replacement.
    gauge.OnChange = [&](Gauge& g) {
        std::string kept = "first";  // state of the running handler
        g.OnChange = [&](Gauge&) { seen.push_back("second"); };
        seen.push_back(kept);
    };
    gauge.OnChange(gauge);
    gauge.OnChange(gauge);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));

    gauge.OnChange = [&](Gauge& g) {
        // Clears the event through its property from inside the running handler: the handler still
        // finishes its push, and afterwards the event is empty.
        g.setMethodProp("OnChange", MethodRef());
        seen.push_back("cleared");
    };
    gauge.OnChange(gauge);
    EXPECT_FALSE(gauge.OnChange);
}

TEST(Events, ReferencesCarryTheirSignatureAcrossCopies) {
    Gauge gauge;
    gauge.OnChange = [](Gauge&) {};
    // The property name is looked up without regard to case, and the reference equals the one
    // taken straight from the event.
    MethodRef saved = gauge.methodProp("onchange");
    EXPECT_EQ(saved, gauge.OnChange.ref());
    EXPECT_EQ(saved.signature(), typeid(void(Gauge&)).name());
    EXPECT_TRUE(MethodRef().signature().empty());
    // A reference whose signature differs from void(Gauge&) is refused, and the event keeps its
    // earlier handler.
    EXPECT_FALSE(gauge.setMethodProp("OnChange", MethodRef::of<void(int)>([](int) {})));
    EXPECT_EQ(gauge.methodProp("OnChange"), saved);
}

TEST(Properties, ReadOnlyAndTypedObjectProperties) {
    Gauge gauge, other;
    EXPECT_EQ(gauge.prop("Serial"), Variant("G-1"));
    EXPECT_TRUE(gauge.findProp("Serial")->readOnly());
    EXPECT_FALSE(gauge.setProp("Serial", Variant("G-2")));
    EXPECT_EQ(gauge.serial(), "G-1");

    EXPECT_TRUE(gauge.setObjectProp("Peer", &other));
    EXPECT_EQ(gauge.peer(), &other);
    EXPECT_EQ(gauge.objectProp("Peer"), &other);
    Component plain;
    // setObjectProp still reports success for an object of another class, but the peer it stores
    // is null.
    EXPECT_TRUE(gauge.setObjectProp("Peer", &plain));  // not a gauge: the property becomes empty
    EXPECT_EQ(gauge.peer(), nullptr);
}

TEST(Freeing, AComponentGoesEvenWhenItsDestructionHookRaises) {
    auto owner = makeComponent<Gauge>();
    Gauge& child = owner->create<Gauge>();
    ComponentRef<Gauge> ref(&child);
    child.onBeforeDestruction = [] { throw std::runtime_error("hook failed"); };
    // free() passes the hook's exception on, yet the child is destroyed and removed from its
    // owner, as the emptied ref and the zero count show.
    EXPECT_THROW(child.free(), std::runtime_error);
    EXPECT_FALSE(ref);
    EXPECT_EQ(owner->componentCount(), 0);

    // Released from its owning pointer because free() deletes this unowned component itself;
    // keeping both would delete it twice.
    Gauge* top = makeComponent<Gauge>().release();  // free() deletes it
    ComponentRef<Gauge> topRef(top);
    top->onBeforeDestruction = [] { throw std::runtime_error("hook failed"); };
    EXPECT_THROW(top->free(), std::runtime_error);
    EXPECT_FALSE(topRef);
}

}  // namespace
}  // namespace corvane
