/*
 * Tests a reference-counted base object with interface queries, using a derived object that
 * exposes one inner part. The part forwards QueryInterface, AddRef and Release to the outer
 * unknown's non-delegating methods, so object and part share one count and one identity. The tests
 * check the identifier byte layout and that a failed query writes null and leaves the count alone.
 * They also check that each successful query adds a reference and that the release reaching zero
 * deletes the object exactly once.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "HostPluginLibrary/Utilities/Unknown.h"

namespace {

const SHostGUID kPartID = DOA::MakeGUID(0xE01FF6A0, 0x3865, 0x11D2, 0xB4, 0xBE, 0xB8, 0x7E, 0x91, 0x8E, 0x1B, 0x5A);
const SHostGUID kOtherID = DOA::MakeGUID(0x27B87CA0, 0x2294, 0x11D2, 0x81, 0x7A, 0x01, 0x60, 0x08, 0x9A, 0x89, 0x16);

// A derived object with one interface part of its own, which forwards to the outer object.
class CWithPart : public DOA::CUnknown
{
public:
    // part keeps only the reference to its owner and calls nothing on it during construction.
    explicit CWithPart(int& deletions) : part(*this), deletions(deletions) {}
    // Counts destructions so the test can see the exact release that deletes the object.
    ~CWithPart() override { ++deletions; }

    int32_t NonDelegatingQueryInterface(const SHostGUID& id, void** out) override
    {
        if (DOA::EqualGUIDs(id, kPartID))
        {
            // As the test shows, this answer also adds one reference to the shared count.
            return AnswerInterface(&part, out);
        }
        return DOA::CUnknown::NonDelegatingQueryInterface(id, out);
    }

    class CPart : public DOA::IUnknown
    {
    public:
        explicit CPart(CWithPart& owner) : owner(owner) {}
        int32_t QueryInterface(const SHostGUID& id, void** out) override
        {
            // Going through the outer unknown, with no count of its own, keeps a single count for
            // object and part.
            return owner.GetOuterUnknown()->NonDelegatingQueryInterface(id, out);
        }
        uint32_t AddRef() override { return owner.GetOuterUnknown()->NonDelegatingAddRef(); }
        uint32_t Release() override { return owner.GetOuterUnknown()->NonDelegatingRelease(); }

    private:
        CWithPart& owner;
    } part;

private:
    int& deletions;
};

TEST(Unknown, IdsHaveTheHostsByteLayout)
{
    const uint8_t expected[16] = {0xA0, 0xF6, 0x1F, 0xE0, 0x65, 0x38, 0xD2, 0x11,
                                  0xB4, 0xBE, 0xB8, 0x7E, 0x91, 0x8E, 0x1B, 0x5A};
    EXPECT_EQ(std::memcmp(kPartID.bytes, expected, 16), 0);
    const uint8_t unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(DOA::kUnknownInterfaceID.bytes, unknown, 16), 0);
}

TEST(Unknown, CountsAndQueries)
{
    int deletions = 0;
    DOA::CUnknown* object = new CWithPart(deletions);
    EXPECT_EQ(object->GetReferenceCount(), 1);

    // A non-null start value proves that a failed query writes null.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->NonDelegatingQueryInterface(kOtherID, &out), DOA::kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object->GetReferenceCount(), 1);

    EXPECT_EQ(object->NonDelegatingQueryInterface(DOA::kUnknownInterfaceID, &out), 0);
    EXPECT_EQ(out, static_cast<void*>(object));
    EXPECT_EQ(object->GetReferenceCount(), 2);

    // The part's own id, asked of the object and through the part, answers the part.
    auto* derived = static_cast<CWithPart*>(object);
    void* fromObject = nullptr;
    void* fromPart = nullptr;
    EXPECT_EQ(object->NonDelegatingQueryInterface(kPartID, &fromObject), 0);
    EXPECT_EQ(derived->part.QueryInterface(kPartID, &fromPart), 0);
    EXPECT_EQ(fromObject, static_cast<void*>(&derived->part));
    EXPECT_EQ(fromPart, fromObject);
    // Count trace: 1 at creation, 2 after the unknown query, then 3 and 4 after the two queries
    // for the part.
    EXPECT_EQ(object->GetReferenceCount(), 4);
    EXPECT_EQ(derived->part.QueryInterface(DOA::kUnknownInterfaceID, &out), 0);
    EXPECT_EQ(out, static_cast<void*>(object));
    EXPECT_EQ(derived->part.QueryInterface(kOtherID, &out), DOA::kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object->NonDelegatingQueryInterface(kOtherID, nullptr), DOA::kNoInterface);

    // The unknown query through the part made 5, and the failed queries added nothing, so AddRef
    // gives 6.
    EXPECT_EQ(object->NonDelegatingAddRef(), 6u);
    for (uint32_t left = 5; left > 0; --left)
    {
        EXPECT_EQ(object->NonDelegatingRelease(), left);
    }
    EXPECT_EQ(deletions, 0);
    // Releasing through the part reaches the outer count, so this fifth-to-last release brings it
    // to zero.
    EXPECT_EQ(derived->part.Release(), 0u);  // the last release deletes it
    EXPECT_EQ(deletions, 1);
}

}  // namespace
