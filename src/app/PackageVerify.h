// "--verify" and the package check that opens every installation: whether the installer
// is signed and by whom, and whether each resource is as its digest manifest says.
#pragma once

#include <cstdio>
#include <string>

// "--verify": "signed by PUBLISHER, key ID" or "not signed", then one line per resource
// ("intact", "damaged", "missing" or "added", a tab, what it is). Returns the exit
// status: 0 intact, 2 damaged, 7 not signed by a trusted key when trusted keys are
// configured, 64 for a trusted key file that cannot be read.
int VerifyPackage(FILE* out);

// The check before an unattended installation writes anything, or "--status" answers
// (installing false): 0 with signer set to the signer line, else the exit status (2, 7
// or 64) after a line on standard error.
int CheckPackageBeforeInstall(const std::string& program, std::string* signer,
                              bool installing = true);
