/*
 * Refills a combo box with the users and puts the earlier selection back by user id.
 */
#include "userchoices.h"

#include "datamodule.h"
#include "users.h"

#include <QComboBox>
#include <algorithm>

void showUsers(QComboBox* box)
{
    const QList<Users::Named> users = Users::byName(sdata().VaredizovADO);
    const QVariant chosen = box->currentData();
    box->clear();
    for (const Users::Named& u : users)
        box->addItem(u.name, u.id);
    // findData gives -1 for an id no longer listed, and max turns that into 0.
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
}
