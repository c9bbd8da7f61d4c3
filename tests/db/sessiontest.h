#pragma once

#include "dbtest.h"
#include "testsession.h"

#include <memory>

// A database test with one open session on its fresh database. Statements
// of a case that use the session's connection are detached when the
// session goes.
class SessionTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            session = std::make_unique<TTestSession>(connectionString());
    }
    void TearDown() override
    {
        session.reset();
        DbTest::TearDown();
    }

    std::unique_ptr<TTestSession> session;
};
