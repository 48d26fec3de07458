#pragma once

#include "simnetFixture.h"

#include <string>

namespace tvctest {

// A network for the property engines. Tree ACME as in the default network
// (admin.Acme, alice and bob in Sales.Acme, group Team = alice, bob); server
// FS1 with volume DATA:
//
//   path                 trustees                          inherited rights filter
//   (root)               admin S
//   apps/                alice RWCEMFA
//   apps/mail/           bob RF
//   apps/mail/inbox/     Team RWF, alice R
//   apps/mail/outbox/    admin RWF                          nothing passes
//   apps/tools/          Sales.Acme RF (container)
//   public/              Team RF
//   public/readme.txt                                      R
//   home/alice/          alice RWCEMF  (notes.txt: 2048 bytes owned by alice; limit 100 KB)
//
// alice may use 20480 KB of DATA; DATA is 1048576 KB. FS2 does not answer.
class PropertiesNetwork : public SimNet {
public:
    PropertiesNetwork();

    // Authenticates the workstation's connection to FS1 as the user (full name).
    void loginAs(const std::string& fullName, const std::string& password);

    // The trustees stored at a volume-relative path of DATA, as "name=RIGHTS" sorted by name.
    std::string storedTrustees(const std::string& path);
};

} // namespace tvctest
