#pragma once

class DataModule;

// The dataset rules: defaults, line and header arithmetic, balances and
// stamps that apply whichever screen stores a row. Each subsystem registers
// the rules of its own document families on the data module's datasets: it
// adds its registration once at start-up, and every data module built
// afterwards runs the registrations in the order they were added.
namespace DatasetRules {

using Registration = void (*)(DataModule& dm);

// Adding the same registration again changes nothing.
void add(Registration registration);

// The core's own rules, then every added registration.
void registerAll(DataModule& dm);

} // namespace DatasetRules
