/*
 * Links the drop-downs and the party window of the report menus to the shared lists, whose current
 * rows are the picks that the reports read.
 */
#include "reportpicks.h"

#include "datamodule.h"
#include "partyscreens.h"
#include "pickchoices.h"
#include "screens/screens.h"
#include "ui/boundcontrols.h"
#include "ui/screen.h"

#include <QComboBox>
#include <algorithm>

void choiceOf(Screen& screen, QComboBox* box, ReportPick pick)
{
    // activated comes only from the user's own choice, so showChoices() setting the index does not
    // write a pick back.
    QObject::connect(box, &QComboBox::activated, &screen, [&screen, box, pick](int index) {
        const QVariant key = box->itemData(index);
        // An entry without a key leaves the pick as it was.
        if (!key.isNull())
            ::guarded(screen.prompter(), [&] { choosePick(sdata(), pick, key.toLongLong()); });
    });
}

void showChoices(QComboBox* box, ReportPick pick)
{
    DataModule& dm = sdata();
    setChoices(box, pickChoices(dm, pick));
    const QVariant current = pickedKey(dm, pick);
    // findData() gives -1 for a key missing from the box; max() then shows the first entry.
    box->setCurrentIndex(current.isNull() ? 0 : std::max(0, box->findData(current.toLongLong())));
}

void pickPartyForReport(QWidget& menu)
{
    pickParty(menu, [](const Parties::Picked&) {});
}
