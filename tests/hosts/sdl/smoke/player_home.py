# SPDX-License-Identifier: GPL-2.0-or-later
"""An empty home folder for one run of kwadox2, so that a test keeps the game's files (the
scores in the XDG data folder, the window's settings in the XDG config folder) out of the
real home and can look at them."""

import os
import tempfile

XDG_VARIABLES = ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                 "XDG_PICTURES_DIR")


class PlayerHome:
    """A temporary home folder and an empty start folder beside it; use with `with`."""

    def __enter__(self):
        self._folder = tempfile.TemporaryDirectory()
        self.home = os.path.join(self._folder.name, "home")
        self.start = os.path.join(self._folder.name, "start")
        os.mkdir(self.home)
        os.mkdir(self.start)
        return self

    def __exit__(self, *exception):
        self._folder.cleanup()

    def env(self, base):
        """`base` with HOME here and no XDG folders of its own."""
        env = dict(base)
        env["HOME"] = self.home
        for name in XDG_VARIABLES:
            env.pop(name, None)
        return env

    def data_folder(self):
        return os.path.join(self.home, ".local", "share", "kwadox2")

    def settings_file(self):
        return os.path.join(self.home, ".config", "kwadox2", "window.conf")
