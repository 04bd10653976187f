#pragma once
// Names each row of a test table after its `name` field.

#include <gtest/gtest.h>

#include <string>

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case> &row)
{
    return row.param.name;
}
