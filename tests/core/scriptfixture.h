#pragma once

#include "core/config.h"
#include "core/console.h"
#include "core/scripthost.h"

#include <gtest/gtest.h>

#include <string>

// A fresh interpreter and console for every test: module state would otherwise leak
// from one test to the next when the binary runs them in one process.
class ScriptTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Config::Close();
		Config::SetLocalScope(nullptr);
		Config::SetConfigFilePath(nullptr);
		Config::Open();
		Console::Open();
	}

	void TearDown() override
	{
		Console::Close();
		Config::SetLocalScope(nullptr);
		Config::SetConfigFilePath(nullptr);
		Config::Close();
	}

	// Runs a trusted chunk that must succeed.
	static void Run(const char* chunk)
	{
		ASSERT_TRUE(Script::RunString(chunk, "=test")) << chunk << "\n" << Console::GetLine(1);
	}

	// The text of Config::Get, "(null)" when absent, so it can be compared and printed.
	static std::string Value(const char* name)
	{
		const char* text = Config::Get(name);
		return text ? text : "(null)";
	}

	// The newest output lines, newest last, joined by '|'.
	static std::string RecentLines(int count)
	{
		std::string joined;
		for (int back = count; back >= 1; --back) {
			joined += Console::GetLine(back);
			if (back > 1) joined += '|';
		}
		return joined;
	}
};
