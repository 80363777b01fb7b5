"""Whether the clock's face on the screen is drawn at the screen's scale, shared by the scale tests
of X11 and of Wayland.

detailed_share: of the 2 x 2 blocks of the face's square that lie on an edge, the share that is
not one colour; none for the 1x face doubled (at 2x).

FaceReference: the face that the program draws at a scale for the minute shown (tarnwell-face,
its path in TARNWELL_FACE): at a scale that is no whole number (1.5), the face resampled from
another size (88 enlarged, 176 reduced) differs from it on almost every edge pixel, the face
drawn at that scale on none.
"""

import os
import subprocess
import tempfile
import time

from harness import Failure, Image, check, wait_for


def detailed_share(img, x0, y0, size):
    """Of the 2 x 2 blocks of the square at (x0, y0) that lie on an edge (their pixels differ
    from the block to the right or below), the share that is not one colour."""
    edges = detailed = 0
    for by in range(0, size - 2, 2):
        for bx in range(0, size - 2, 2):
            a = img.at(x0 + bx, y0 + by)
            if a == img.at(x0 + bx + 2, y0 + by) and a == img.at(x0 + bx, y0 + by + 2):
                continue
            edges += 1
            detailed += len({img.at(x0 + bx + i, y0 + by + j) for i in (0, 1) for j in (0, 1)}) > 1
    return detailed / max(edges, 1)


class FaceReference:
    """The face (Picture1, round(86 s) pixels, at the window's top-left corner) as the program
    draws it at scale s for the local minute, rendered by tarnwell-face."""

    def __init__(self, scale, env=None):
        self.tool = os.environ.get("TARNWELL_FACE")
        check(self.tool and os.access(self.tool, os.X_OK), "TARNWELL_FACE names no tarnwell-face")
        self.scale, self.env = scale, env
        self.tmp = tempfile.mkdtemp(prefix="tarnwell-face-")
        self.faces = {}

    def face(self, minute):
        if minute not in self.faces:
            out = os.path.join(self.tmp, "face.png")
            subprocess.run([self.tool, "--at", minute + ":00", "--scale", str(self.scale), "--out", out],
                           env=self.env, check=True, timeout=30)
            ppm = subprocess.run(["convert", out, "-depth", "8", "ppm:-"], capture_output=True, check=True,
                                 timeout=30).stdout
            self.faces[minute] = Image.from_ppm(ppm)
        return self.faces[minute]

    def edge_share(self, img, at, minute):
        """Of the face's edge pixels (differing from the pixel to the right or below) inside the
        disc, the share that the screenshot shows at `at` as drawn for the minute."""
        face = self.face(minute)
        r = face.width / 2 - 3  # inside the bezel's outer shade, which the window's region cuts
        edges = same = 0
        for y in range(face.height - 1):
            for x in range(face.width - 1):
                if (x + 0.5 - face.width / 2) ** 2 + (y + 0.5 - face.height / 2) ** 2 > r * r:
                    continue
                p = face.at(x, y)
                if p == face.at(x + 1, y) and p == face.at(x, y + 1):
                    continue
                edges += 1
                same += img.at(at[0] + x, at[1] + y) == p
        return same / max(edges, 1)

    def wait_drawn(self, screenshot, at, what, also=None):
        """Waits until the screenshot (a function giving an Image) shows the face at `at` as drawn,
        its edge pixels all but a few (the cursor's) alike, and also(img) holds where given;
        fails saying the share last seen."""
        seen = []

        def drawn():
            minute = time.strftime("%Y-%m-%dT%H:%M")
            img = screenshot()
            if time.strftime("%Y-%m-%dT%H:%M") != minute:
                return False  # the hands moved meanwhile
            seen.append(self.edge_share(img, at, minute))
            return seen[-1] > 0.95 and (also is None or also(img))
        try:
            return wait_for(drawn, what)
        except Failure as e:
            raise Failure(f"{e}; edge pixels as drawn: {seen[-1] if seen else None}") from None
