/*
 * Tests two filter helpers. QuoteFilterValue doubles every apostrophe, so two apostrophes become
 * four. HoofdgroepFilterExpression answers a parenthesised comparison with the code in single
 * quotes, or empty text for 0 and -2.
 */
#include "domain/cultivardb/CultivarFilter.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(QuoteFilterValue, DoublesEveryApostrophe)
{
    EXPECT_EQ(QuoteFilterValue(QStringLiteral("Queen of Night")), QStringLiteral("Queen of Night"));
    EXPECT_EQ(QuoteFilterValue(QStringLiteral("Prins' Glorie")), QStringLiteral("Prins'' Glorie"));
    EXPECT_EQ(QuoteFilterValue(QStringLiteral("''")), QStringLiteral("''''"));
    EXPECT_EQ(QuoteFilterValue(QString()), QString());
}

TEST(HoofdgroepFilterExpression, EmptyForAllGroups)
{
    EXPECT_TRUE(HoofdgroepFilterExpression(0).isEmpty());
    EXPECT_TRUE(HoofdgroepFilterExpression(-2).isEmpty());
    EXPECT_EQ(HoofdgroepFilterExpression(3), QStringLiteral("(Hoofdgroep = '3')"));
    EXPECT_EQ(HoofdgroepFilterExpression(10), QStringLiteral("(Hoofdgroep = '10')"));
}
