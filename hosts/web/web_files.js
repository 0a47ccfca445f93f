// SPDX-License-Identifier: GPL-2.0-or-later
// The program's files in the page: the current directory is kept in the browser's IndexedDB
// and the program's standard output is kept for the page to show. Runs inside the generated
// module, before its runtime starts.
//
// The page loads the stored files with Module.kwadoxStorage.load(done) just before the
// program starts, in the one tab that holds the game (see kwadox2-one-tab.js): a tab that
// loaded them earlier could hold tables another tab has changed since. From then on every
// file the program writes, renames or deletes there is saved, until stop(done) ends saving for
// good (the game moved to another tab); done runs once what was written is stored.
// Module.kwadoxStorageChanged (if given) hears whenever the storage's state has changed.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    var directory = '/kwadox2';
    // Access modes of a stream's flags: any but read-only may have changed the file.
    var accessModeMask = 3;
    var output = [];
    var storage = { loaded: false, saves: 0, saving: false, error: null };
    Module['kwadoxStorage'] = storage;
    Module['kwadoxStdout'] = output;
    function changed() {
        if (Module['kwadoxStorageChanged']) Module['kwadoxStorageChanged']();
    }

    FS.init(function () { return null; },
            function (byte) { if (byte !== null) output.push(byte); },
            function (byte) { if (byte !== null) console.warn(String.fromCharCode(byte)); });

    var syncing = false;
    var again = false;
    // Saving starts once the stored files are loaded (writing them in is no change) and ends
    // when the page stops it.
    var saving = false;
    var stopped = false;
    var whenSaved = [];
    function saved() {
        storage.saving = false;
        changed();
        var callbacks = whenSaved;
        whenSaved = [];
        callbacks.forEach(function (callback) { callback(); });
    }
    function save() {
        if (!saving) return;
        if (syncing) {
            again = true;
            return;
        }
        syncing = true;
        storage.saving = true;
        changed();
        FS.syncfs(false, function (error) {
            syncing = false;
            storage.saves++;
            if (error) storage.error = String(error);
            if (again) {
                again = false;
                save();
            } else {
                saved();
            }
        });
    }
    // Whether a path, absolute or relative to the current directory, names a file there.
    function inDirectory(path) {
        return typeof path === 'string' && PATH_FS.resolve(path).indexOf(directory + '/') === 0;
    }

    var close = FS.close;
    FS.close = function (stream) {
        var changed = (stream.flags & accessModeMask) !== 0 && inDirectory(stream.path);
        var result = close.apply(this, arguments);
        if (changed) save();
        return result;
    };
    var rename = FS.rename;
    FS.rename = function (from, to) {
        var result = rename.apply(this, arguments);
        if (inDirectory(to)) save();
        return result;
    };
    var unlink = FS.unlink;
    FS.unlink = function (path) {
        var result = unlink.apply(this, arguments);
        if (inDirectory(path)) save();
        return result;
    };

    storage.load = function (done) {
        FS.syncfs(true, function (error) {
            storage.loaded = !error;
            if (error) storage.error = String(error);
            // Saving stopped while the files were loading stays stopped.
            saving = !stopped;
            changed();
            done();
        });
    };
    storage.stop = function (done) {
        stopped = true;
        whenSaved.push(function () {
            saving = false;
            done();
        });
        if (!syncing) saved();
    };

    FS.mkdir(directory);
    FS.mount(IDBFS, {}, directory);
    FS.chdir(directory);
});
