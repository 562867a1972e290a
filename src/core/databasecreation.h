#pragma once

class Connection;

// Building a new, empty database from the schema. The connection code, the
// set-up program and "Remove All Data" all go through here.
namespace DatabaseCreation {

// Creates every table and view of the business database that is missing and,
// when the database was empty, the rows it needs to open and log in: the
// company row, the five account categories, the default-accounts row and the
// current calendar year as the first financial year. One transaction.
void createBusinessDatabase(Connection& connection);

// The same for the workstation database "Company.db": its tables and the
// workstation row with the settings of a new workstation (SQLite business
// database, station number 1).
void createWorkstationDatabase(Connection& connection);

} // namespace DatabaseCreation
