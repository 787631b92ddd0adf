/*
 * Finds the x that splits drops between two pictures; a wide window ignores scrolling.
 */
#include "files/DropTarget.h"

int DropThreshold(int clientWidth, int pictureWidth, bool dualScroll, int horizontalScrollPos) {
    if (clientWidth >= pictureWidth + 10) return pictureWidth + 5;
    if (dualScroll) return clientWidth / 2;
    return pictureWidth - horizontalScrollPos + 5;
}
