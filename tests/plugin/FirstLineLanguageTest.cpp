// The language a first line names, with the pack's own rules read from the grammar folder.
#include "plugin/FirstLineLanguage.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace brindle::test {
namespace {

TEST(FirstLineLanguage, ShebangsOfThePack) {
    const std::vector<FirstLineRule> rules =
        readFirstLineRules(widePath(kGrammarDir), {"bash", "c", "javascript", "python", "nosuch"});
    ASSERT_EQ(rules.size(), 3u) << "bash, javascript and python declare a first line";
    struct Case {
        const char* text;
        const char* language;
    };
    const Case cases[] = {
        {"#!/usr/bin/env python3\nimport os\n", "python"},
        {"#!/usr/bin/python2.7 -u", "python"},
        {"#!/usr/bin/env python\r\nx = 1", "python"},
        {"#!/bin/bash", "bash"},
        {"#!/bin/sh -e\n", "bash"},
        {"#! /usr/bin/env dash", "bash"},
        {"#!/usr/bin/env node", "javascript"},
        {"#!/usr/bin/env -S node --no-warnings\n", "javascript"},
        // Names that only contain one of the interpreters, and lines that are no shebang.
        {"#!/usr/bin/env pythonic", ""},
        {"#!/bin/zsh", ""},
        {"#!/usr/bin/perl -w", ""},
        {"# python\n", ""},
        {"import os\n#!/usr/bin/env python3", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageOfFirstLine(firstLineOf(c.text), rules), c.language) << c.text;
}

TEST(FirstLineLanguage, RulesThatCannotBeUsedAreLeftOut) {
    EXPECT_FALSE(makeFirstLineRule("x", "").has_value());
    EXPECT_FALSE(makeFirstLineRule("x", "^#!(unclosed").has_value());
    EXPECT_TRUE(makeFirstLineRule("x", "^#!.*\\bx\\b").has_value());
}

TEST(FirstLineLanguage, OnlyTheFirstLineAndOnlyItsStartIsLookedAt) {
    EXPECT_EQ(firstLineOf("#!a\rb"), "#!a");
    EXPECT_EQ(firstLineOf(std::string(5000, 'x')).size(), kMaxFirstLineBytes);
    // A rule the engine gives up on (exponential backtracking) finds nothing and ends nothing.
    std::vector<FirstLineRule> rules;
    rules.push_back(*makeFirstLineRule("slow", "^(a+)+$"));
    rules.push_back(*makeFirstLineRule("fine", "^a"));
    EXPECT_EQ(languageOfFirstLine(std::string(kMaxFirstLineBytes - 1, 'a') + "b", rules), "fine");
}

} // namespace
} // namespace brindle::test
