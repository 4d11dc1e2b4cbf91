#include "host/views/TextRasterizer.h"

#include <gtest/gtest.h>
#include <time.h>

#include "host/app/OperationQueue.h"

namespace {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Starting the fonts reads the machine's font configuration, tens of milliseconds: made beforehand on a
// worker, the rasterizer costs the thread that first draws text nothing of it.
TEST(TextRasterizer, MadeBeforehandOnAWorkerItCostsTheFirstTextNothingOfTheFontsStart) {
    host::TextRasterizer::prepareInBackground();
    host::OperationQueue::waitUntilAllOperationsAreFinished();
    const double before = threadSeconds();
    host::TextRasterizer& rasterizer = host::TextRasterizer::shared();
    EXPECT_LT(threadSeconds() - before, 0.002);
    EXPECT_GT(rasterizer.measure("Done", host::Font::systemFont(17), 0, false).width, 0);
}

}  // namespace
