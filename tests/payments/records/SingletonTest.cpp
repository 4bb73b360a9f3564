/*
 * Tests the two singleton holders. Each keeps at most one object: the first GetInstance creates
 * it, HasInstance reports it, DestroyInstance frees it, and the next GetInstance makes a new one.
 * TSingleton builds its subclass with a TInternalCreate key, or uses the subclass's CreateInstance
 * when one is given. TSingletonIntf keeps the shared_ptr that CreateInstance returns. The tests
 * share static state, so most of them begin and end with DestroyInstance to leave no object
 * behind.
 */
#include "payments/records/TSingleton.h"
#include "payments/records/TSingletonIntf.h"

#include <gtest/gtest.h>

namespace
{
// Counts live THeld objects so a test can see when the holder deletes one.
int gLiving = 0;

class THeld : public TSingleton<THeld>
{
public:
    // Takes the key the holder passes in; a construction without a key throws, as
    // PublicConstructionIsRefused shows.
    explicit THeld(TInternalCreate pKey) : TSingleton(pKey) { ++gLiving; }
    ~THeld() override { --gLiving; }
};

// A subclass that makes its object itself.
class TMadeOtherwise : public TSingleton<TMadeOtherwise>
{
public:
    explicit TMadeOtherwise(TInternalCreate pKey, int pValue) : TSingleton(pKey), fValue(pValue) {}
    static std::unique_ptr<TMadeOtherwise> CreateInstance()
    {
        return std::make_unique<TMadeOtherwise>(TInternalCreate(), 42);
    }
    int fValue;
};

class IService
{
public:
    virtual ~IService() = default;
    virtual int Number() const = 0;
};

class TService : public IService
{
public:
    explicit TService(int pNumber) : fNumber(pNumber) {}
    int Number() const override { return fNumber; }
    int fNumber;
};

class TServiceHolder : public TSingletonIntf<IService, TServiceHolder>
{
public:
    static std::shared_ptr<IService> CreateInstance()
    {
        if (sFail)
            throw Exception(QStringLiteral("no service"));
        // Numbers the objects in order of creation: the first is 1, and one made after
        // DestroyInstance is 2.
        return std::make_shared<TService>(++sMade);
    }
    inline static int sMade = 0;
    inline static bool sFail = false;
};

TEST(Singleton, HoldsOneObjectUntilDestroyed)
{
    // Clears any object an earlier test may have left behind.
    THeld::DestroyInstance();
    EXPECT_FALSE(THeld::HasInstance());
    THeld* first = THeld::GetInstance();
    EXPECT_TRUE(THeld::HasInstance());
    EXPECT_EQ(THeld::GetInstance(), first);
    EXPECT_EQ(gLiving, 1);
    THeld::DestroyInstance();
    EXPECT_FALSE(THeld::HasInstance());
    EXPECT_EQ(gLiving, 0) << "the holder frees the object";
    THeld::GetInstance();
    EXPECT_EQ(gLiving, 1);
    THeld::DestroyInstance();
}

TEST(Singleton, TheSubclassMakesItsObject)
{
    EXPECT_EQ(TMadeOtherwise::GetInstance()->fValue, 42);
    TMadeOtherwise::DestroyInstance();
}

class TDirect : public TSingleton<TDirect>
{
};

TEST(Singleton, PublicConstructionIsRefused)
{
    try
    {
        TDirect direct;
        FAIL() << "constructed";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton object. Use GetInstance instead."));
    }
}

TEST(SingletonIntf, KeepsTheReferenceUntilDestroyed)
{
    TServiceHolder::DestroyInstance();
    TServiceHolder::sMade = 0;
    const std::shared_ptr<IService> first = TServiceHolder::GetInstance();
    EXPECT_EQ(first->Number(), 1);
    EXPECT_EQ(TServiceHolder::GetInstance(), first);
    TServiceHolder::DestroyInstance();
    EXPECT_FALSE(TServiceHolder::HasInstance());
    // After DestroyInstance, the local copy is the only remaining owner.
    EXPECT_EQ(first.use_count(), 1) << "the holder released its reference";
    EXPECT_EQ(TServiceHolder::GetInstance()->Number(), 2);
    TServiceHolder::DestroyInstance();
}

TEST(SingletonIntf, AFailedCreationHoldsNothing)
{
    TServiceHolder::DestroyInstance();
    TServiceHolder::sFail = true;
    // A throwing CreateInstance leaves nothing held, so the next GetInstance tries again.
    EXPECT_THROW(TServiceHolder::GetInstance(), Exception);
    EXPECT_FALSE(TServiceHolder::HasInstance());
    TServiceHolder::sFail = false;
    EXPECT_TRUE(TServiceHolder::GetInstance() != nullptr);
    TServiceHolder::DestroyInstance();
}

TEST(SingletonIntf, PublicConstructionIsRefused)
{
    EXPECT_THROW(TServiceHolder(), Exception);
}
} // namespace
