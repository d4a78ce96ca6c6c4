// Starts crash reporting with a dump folder (from KILN_TEST_DUMP_FOLDER) and notes, starts it a
// second time, prints what the crash module reports, then crashes through the process module.
'use strict';
const { app } = process._linkedBinding('application');
const crash = process._linkedBinding('crashReporter');

const folder = process.env.KILN_TEST_DUMP_FOLDER;
const notes = { sample_note: 'kept-in-the-dump', stage: 'before-fault' };
// The dump path names a file in the folder: dumps go to its parent.
const dumpPath = `${folder}/dump`;
crash.start(app.getName(), 'sample-publisher', '', dumpPath, true, false, notes);
crash.addExtraParameter('app_version', app.getVersion());
crash.addExtraParameter('app_name', app.getName());
crash.start(app.getName(), 'sample-publisher', '', dumpPath, true, false,
            Object.assign({}, notes, crash.getParameters()));
console.log(JSON.stringify({ parameters: crash.getParameters(),
                             reports: crash.getUploadedReports(folder),
                             consent: crash.getUploadToServer() }));
process.fault();
