// Test hooks for the opening of sequence files.
#pragma once

// The next time COstrandDoc::OnOpenDocument opens its file to keep it, the open fails as if the
// file had gone away after the framework's check.
void FailNextPrimaryReopenForTesting();
