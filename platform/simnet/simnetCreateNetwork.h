#pragma once

#include "simnetDescription.h"

#include <string>

namespace simnet {

// Makes the network a description describes in the network folder (normally
// Store::networkDirectory()): the database, the volumes' folders and files, the deleted files'
// bytes in the salvage area. Everything is built in a folder beside it and moved into place
// at the end, so a failure leaves no half-made network and other processes never see one.
// An existing network is replaced only when overwrite is true (refused otherwise).
void createNetwork(const Description& description, const std::string& directory, bool overwrite);

} // namespace simnet
