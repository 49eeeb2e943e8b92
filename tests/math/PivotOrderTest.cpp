// The Gauss-Jordan inversion's pivot search: column by column, rows inside each column, and a
// strict comparison so that the first of equal magnitudes wins. A singular matrix is left
// partly reduced, and what is left shows which pivots were taken.
#include <gtest/gtest.h>

#include "math/Matrix4.h"

TEST(PivotOrder, SingularMatrixWithTiedPivotsIsLeftAsTheScanOrderReducesIt)
{
    // a[r][c] = m[4r + c]. Four elements of magnitude 1 tie for the first pivot:
    //   a[0][3] = -1, a[2][0] = -1, a[3][0] = 1, a[3][3] = 1; row 1 is zero.
    // Column 0 is searched first and row 2 comes before row 3 in it, so step 0 takes a[2][0].
    // A search row by row would take a[0][3] first, and a rule that lets later ties win a[3][3];
    // each leaves a different array behind.
    float m[16] = {
        0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 1,
    };
    // Step 0, pivot a[2][0]: rows 0 and 2 swap, row 0 becomes (-1, 0, 0, 0) (the pivot place
    // holds 1 / -1), and row 3 loses its column 0: (0 + 1, 0, 0, 1) = (1, 0, 0, 1).
    // Step 1, columns 1 to 3 over rows 1 to 3: only a[2][3] = -1 and a[3][3] = 1 are left, tied;
    // column 3 meets row 2 first. Rows 2 and 3 swap; row 3, (0, 0, 0, -1), gets 1 in its pivot
    // place and is scaled by 1 / -1, which gives (0, 0, 0, -1) again; row 2, now (1, 0, 0, 1),
    // has its column 3 set to 0 and then loses row 3 once: (1, 0, 0, 1).
    // Step 2, columns 1 and 2 over rows 1 and 2: all zero, so the matrix is singular.
    const float expected[16] = {
        -1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, -1,
    };
    EXPECT_FALSE(InvertInPlace(m)) << "two pivots, then nothing but zeros";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i])
            << "a[" << i / 4 << "][" << i % 4 << "] of the partly reduced array";
}
