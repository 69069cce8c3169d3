% The arguments of a test of the program against Octave: the rayfold
% program, the Octave module folder (added to the path) and a scratch
% folder (made).
function [program, work] = test_arguments ()
  args = argv ();
  [program, mexdir, work] = deal (args{1:3});
  addpath (mexdir);
  mkdir (work);
end
