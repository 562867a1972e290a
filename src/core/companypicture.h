#pragma once

#include <QImage>
#include <QString>

class Prompter;

// The shop's picture, kept beside the program in the working directory.
inline constexpr auto CompanyPictureFile = "COMPANY.BMP";

// Reads "COMPANY.BMP" from folder. When the file is missing or cannot be
// read, reports the platform's "Cannot open file" text once through
// prompter and returns a null image, so the caller keeps what it shows.
QImage loadCompanyPicture(const QString& folder, Prompter& prompter);
