#pragma once

// Every document family this program keeps. Registered once at start-up,
// before the data module is built, by the program and by the test and
// benchmark programs alike, so that they all run the same dataset rules.
namespace DocumentFamilies {

void registerRules();

} // namespace DocumentFamilies
