#pragma once

class QComboBox;

// A drop-down of the users by name, each item's data the user's id. The
// user chosen before stays chosen, the first when he is gone. Throws as
// the database does; the box is left as it was then.
void showUsers(QComboBox* box);
