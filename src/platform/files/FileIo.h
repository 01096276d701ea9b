#pragma once
// The file layer in one include, for code that reads, writes and looks at files alike: the opens
// of a walked name and what they check (WalkedFile.h), reading (FileRead.h), writing and the data
// folders (FileWrite.h), and this account's private files (PrivateFiles.h).
#include "platform/files/FileRead.h"
#include "platform/files/FileWrite.h"
#include "platform/files/PrivateFiles.h"
#include "platform/files/WalkedFile.h"
