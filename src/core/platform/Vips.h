#pragma once
// Starting libvips, once per process, for every part of the application that reads or writes
// images through it. libvips must be started before its first use and never twice with
// different settings, so this is the only place that starts it.

namespace qv::VipsLibrary {

// Starts libvips for this process on the first call; later calls only report how that went.
// Returns false when it cannot be started (its error text is then cleared). Once started, its
// operation cache is switched off, so a file replaced at the same path is read afresh and no
// decoded image outlives the call that made it; and every file decoder is blocked except those
// of pictures (JPEG, PNG, WebP, TIFF, GIF, HEIF and JPEG XL where libvips has them): decoders of
// documents and data (PDF, SVG, FITS, slides, matrices, whatever ImageMagick reads) never see a
// file of this process. Safe from any thread at once; nothing throws.
bool ensureStarted();

}  // namespace qv::VipsLibrary
