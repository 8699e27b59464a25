// Every record of the platform, for the files that use records of many areas. A file that uses
// one area includes that area's header, so that a change to another area does not rebuild it.
#pragma once

#include "sdk/records/account.h"
#include "sdk/records/chat.h"
#include "sdk/records/domains.h"
#include "sdk/records/exec.h"
#include "sdk/records/logs.h"
#include "sdk/records/metrics.h"
#include "sdk/records/projects.h"
#include "sdk/records/repos.h"
#include "sdk/records/secrets.h"
#include "sdk/records/services.h"
#include "sdk/records/templates.h"
#include "sdk/records/workspaces.h"
